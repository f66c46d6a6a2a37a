// The elements of the document the export read, by kind and number, for the
// conversion report: it keeps the catalogue instead of copies of the names
// of the elements it speaks of.
#pragma once

#include "ConversionReport.h"
#include "SagaCatalogue.h"

#include <memory>
#include <utility>

namespace lantrevo {

class CatalogueElements : public ReportElements {
public:
    explicit CatalogueElements(std::shared_ptr<const SagaCatalogue> catalogue) : catalogue_(std::move(catalogue)) {}

    // Subjects, teachers, rooms (locations) and groups, numbered from 0 in
    // document order, as the catalogue lists them and the tables hold them.
    ReportElementRef element(ElementKind kind, std::uint32_t number) const override;

private:
    std::shared_ptr<const SagaCatalogue> catalogue_;
};

}  // namespace lantrevo
