#pragma once

#include <cstdint>
#include <string>

#include "carpet/byte_sink.hpp"
#include "carpet/export_job.hpp"
#include "carpet/recipe.hpp"

namespace carpet::exporting {

// The job's page through the PDF writer, on jobs threads (0 for every core).
bool WritePdfJob(const Job& job, const recipe::Entries& recipe, std::int32_t dpi, int jobs,
                 const ByteSink& sink, Progress* progress, std::string* err);

}  // namespace carpet::exporting
