// Placeholder until the DOS layer lands.
#include "platform/dos.h"

namespace platform {
struct DosServices::State {
  Host& host;
  Output& out;
};
DosServices::DosServices(Host& host, Output& out) : state_(new State{host, out}) {}
DosServices::~DosServices() = default;
int DosServices::start(std::string&) { return 0; }
int DosServices::find_first(std::string_view, SearchRecord&) { return -1; }
int DosServices::find_next(SearchRecord&) { return -1; }
int DosServices::exists(std::string_view) { return -1; }
int DosServices::rename(std::string_view, std::string_view) { return -1; }
int DosServices::remove(std::string_view) { return -1; }
int DosServices::current_drive() const { return 3; }
DosDate DosServices::local_date() { return {}; }
int DosServices::run_interpreter(std::string_view) { return -1; }
int DosServices::flush_to_storage(std::string_view) { return -1; }
int DosServices::locate(std::string_view, DosLocation&) { return -1; }
}  // namespace platform
