// talvo-check's exit statuses, which every mode of it returns.
#pragma once

constexpr int CHECK_CLEAN =
    0;  // every data line loads, nothing warned (or --dump, --csv, --json done)
constexpr int CHECK_REPORTED = 1;  // a line was reported or a warning given
constexpr int CHECK_UNREADABLE =
    2;  // the file cannot be read, the output cannot be written, or the command line is wrong
