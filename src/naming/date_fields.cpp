#include "naming/naming.h"

namespace naming {

DateFields date_fields_from(const platform::DosDate& date) {
  // The day of the year is counted from 0 here: 1 January gives 000. The
  // year is its last two digits, so that 2026 gives 26 and a date part keeps
  // its six characters after 1999.
  return DateFields{zero_padded(date.year % 100, 2), zero_padded(date.month, 2),
                    zero_padded(date.day, 2), zero_padded(date.dayOfYear - 1, 3)};
}

DateFields read_date_fields(platform::DosServices& dos) {
  return date_fields_from(dos.local_date());
}

}  // namespace naming
