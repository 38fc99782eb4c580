/*
 * Streams the job's encoded bytes through a sink into a staged file, which is committed only when
 * the writer succeeds and nothing was cancelled.
 */
#include "export_files.hpp"

#include "export/write_job.hpp"
#include "form1_layout.hpp"
#include "staged_file.hpp"

bool ExportPicture(const std::wstring& path, const carpet::exporting::Job& job,
                   carpet::exporting::Progress* progress, std::string* err) {
    StagedFile file;
    if (!file.Open(path, err)) {
        return false;
    }
    const carpet::ByteSink sink = [&file](std::string_view bytes, std::string* reason) {
        return file.Write(bytes, reason);
    };
    const bool written =
        carpet::exporting::Write(job, form1::kProgramName, {}, sink, progress, err);
    // Tested before the result, so a cancel wins even over a finished write.
    if (progress->Cancelled()) {
        err->clear();
        return false;
    }
    return written && file.Commit(err);
}
