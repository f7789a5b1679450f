// platform/linux/cups/job_options.hpp - the options a user keeps for a printer in lpoptions
// ("Dest NAME copies=2 sides=two-sided-long-edge"), read and put into a job as IPP attributes,
// as every CUPS program does.
#pragma once

#include <cstddef>

#include "platform/linux/cups/ipp.hpp"

namespace platform::terminal {

struct JobOption {
  char name[64];
  char value[192];
};

struct JobOptions {
  static constexpr int kMax = 32;
  JobOption options[kMax];
  int count = 0;
};

// Adds the options of text ("name=value name='a b' noname name") to options; a later value of
// a name replaces the earlier one, "name" alone means true and "noname" false.
void ParseJobOptions(const char* text, JobOptions* options);

// The options of the destination name (without its /instance) from an lpoptions file's text:
// those of its "Dest" or "Default" line, added to options.
void ReadDestinationOptions(const char* file_text, const char* name, JobOptions* options);

// Each option as a job attribute, typed as CUPS types it: numbers as integers (enums for the
// enumerated ones), true and false as booleans, page-ranges as ranges, the known keywords as
// keywords, anything else as a name.
void AddJobOptions(const JobOptions& options, IppRequest* request);

}  // namespace platform::terminal
