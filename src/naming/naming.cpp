// Placeholder until the naming modes land.
#include "naming/naming.h"

namespace naming {
DateFields read_date_fields(platform::DosServices& dos) { return date_fields_from(dos.local_date()); }
DateFields date_fields_from(const platform::DosDate&) { return {}; }
void take_sequence_start(std::string_view, SequenceState&) {}
std::string sequence_letters(int) { return {}; }
NameMode choose_name_mode(const cli::RunOptions&) { return NameMode::Julian; }
void build_date_part(std::string_view, NamingPlan&) {}
void compile_template(std::string_view, const DateFields&, TemplateProgram&) {}
std::string apply_template(Namer&, std::string_view, std::string_view) { return {}; }
std::optional<std::string> make_destination_name(Namer&, std::string_view, std::string_view,
                                                 std::string_view) {
  return std::nullopt;
}
}  // namespace naming
