#include "naming/naming.h"

namespace naming {

DateFields date_fields_from(const platform::DosDate& date) {
  // The day of the year is counted from 0 here: 1 January gives 000.
  return DateFields{zero_padded(date.year - 1900, 2), zero_padded(date.month, 2),
                    zero_padded(date.day, 2), zero_padded(date.dayOfYear - 1, 3)};
}

DateFields read_date_fields(platform::DosServices& dos) {
  return date_fields_from(dos.local_date());
}

}  // namespace naming
