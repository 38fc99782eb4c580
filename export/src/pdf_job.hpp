#pragma once

#include <cstdint>
#include <string>

#include "carpet/byte_sink.hpp"
#include "carpet/export_job.hpp"
#include "carpet/recipe.hpp"

namespace carpet::exporting {

// Whether this program has a PDF writer, and the job's page through it.
bool HasPdfWriter();
bool WritePdfJob(const Job& job, const recipe::Entries& recipe, std::int32_t dpi,
                 const ByteSink& sink, Progress* progress, std::string* err);

}  // namespace carpet::exporting
