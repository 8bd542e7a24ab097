#pragma once
// Driving a code field as a user does, for the tests of the forms that have one.

#include <QString>

namespace ui {
class DBCodeField;
}

namespace test {

// Empties the code, opens the field's list with Alt+Down and moves down to the first row whose
// name starts with `name`, then takes it with Enter. A failed expectation stops the caller's test
// where it is checked with ASSERT_NO_FATAL_FAILURE.
void PickFromList(ui::DBCodeField &field, const QString &name);

} // namespace test
