// platform/printer.hpp - the printer device that the print commands write to.
//
// Each print command is one job: StartPrintJob, any number of SendToPrinter, FinishPrintJob.
// The bytes are the stream of the print commands, passed on unchanged to a raw printer.
#pragma once

#include <cstdint>

namespace platform {

// Opened once at start-up; cheap, nothing is contacted until the first print command.
void OpenPrinterDevice();
// The printer can take a job now: it exists, accepts jobs and reports nothing that stops it.
bool PrinterReady();

// Each returns 0 or a non-zero error; after an error the job is abandoned and the text of
// PrinterError says what failed.
int StartPrintJob();
int SendToPrinter(const uint8_t* bytes, uint32_t count);
int FinishPrintJob();
void AbandonPrintJob();
const char* PrinterError();

}  // namespace platform
