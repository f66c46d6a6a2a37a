// The elements of the document the export read, by kind and number, for the
// conversion report: it keeps the catalogue instead of copies of the names
// of the elements it speaks of.
#pragma once

#include "exchange/ConversionReport.h"
#include "export/SagaCatalogue.h"

#include <memory>
#include <utility>

namespace lantrevo {

// An element of the catalogue by kind and number: subjects, teachers, rooms
// (locations) and groups, numbered from 0 in document order.
ReportElementRef catalogueElement(const SagaCatalogue& catalogue, ElementKind kind, std::uint32_t number);

class CatalogueElements : public ReportElements {
public:
    explicit CatalogueElements(std::shared_ptr<const SagaCatalogue> catalogue)
        : catalogue_(std::move(catalogue)) {}

    // As catalogueElement: numbered as the catalogue lists them and the
    // tables hold them.
    ReportElementRef element(ElementKind kind, std::uint32_t number) const override {
        return catalogueElement(*catalogue_, kind, number);
    }

private:
    std::shared_ptr<const SagaCatalogue> catalogue_;
};

}  // namespace lantrevo
