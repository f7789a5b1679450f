// platform/terminal/printer.cpp - placeholder until the CUPS printer lands: never ready.
#include "platform/printer.hpp"

namespace platform {

void OpenPrinterDevice() {}
bool PrinterReady() { return false; }
int StartPrintJob() { return 1; }
int SendToPrinter(const uint8_t*, uint32_t) { return 1; }
int FinishPrintJob() { return 1; }
void AbandonPrintJob() {}
const char* PrinterError() { return "no printer"; }

}  // namespace platform
