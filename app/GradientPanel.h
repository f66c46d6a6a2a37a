// A panel that paints its background as a vertical gradient through three
// colours: the end colour at the top edge, the middle colour at half height
// and the start colour at the bottom edge.
#pragma once

#include <QColor>
#include <QWidget>

namespace lantrevo {

class GradientPanel : public QWidget {
    Q_OBJECT

public:
    GradientPanel(const QColor& start, const QColor& middle, const QColor& end, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor start_;
    QColor middle_;
    QColor end_;
};

}  // namespace lantrevo
