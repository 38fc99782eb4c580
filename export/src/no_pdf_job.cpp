#include "pdf_job.hpp"

#include "carpet/texts.hpp"

namespace carpet::exporting {

bool HasPdfWriter() {
    return false;
}

// Never asked for: this program offers no PDF.
bool WritePdfJob(const Job&, const recipe::Entries&, std::int32_t, const ByteSink&, Progress*,
                 std::string* err) {
    *err = texts::Get(texts::Text::kExportNoPdf);
    return false;
}

}  // namespace carpet::exporting
