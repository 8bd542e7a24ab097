#pragma once

#include "app/Session.h"

#include <QString>

#include <functional>
#include <optional>

namespace db {
class Dataset;
}

// Login: which saved profile (PREFERITI) the workstation runs under, and its copy into the
// workstation profile (Preferiti.DB).
namespace shell {

// The eight permission flags of a profile, kept for the run in the session.
using app::PermissionFlags;

struct Credentials {
    QString name;
    QString password;
};

// Asks the user for a profile name and password; the workstation's last name is proposed.
using AskCredentials = std::function<Credentials(const QString &proposedName)>;

// The profile's flags: each is true exactly when its column holds "S".
PermissionFlags FlagsOf(const db::Dataset &profile);

// Copies the current profile row into the workstation profile's current row, which must be in
// edit state: texts, dates and integers as they are, yes/no columns as booleans ("S" is true,
// anything else false). Columns the profile does not carry keep their values.
void CopyProfileToWorkstation(const db::Dataset &profile, db::Dataset &workstation);

// Logs the user in. `profiles` is the open PREFERITI table, `workstation` the open workstation
// profile on its row. The first profile that restricts stock handling is taken, else the one
// named in the workstation profile; it is accepted without a question when it asks for no
// password. Otherwise the user is asked for a name and password, checked against the profile of
// that name: a profile without password accepts anything typed; a password still stored in the
// clear is accepted by exact match and replaced by its hash at once.
// While no profile has been saved at all, the user is accepted without a question, with no
// restriction, and the workstation profile is left as it is.
// On acceptance the profile is copied into the workstation profile (posted) and its flags are
// returned; a refused user gets no value and nothing is written.
// A workstation whose profile row is still as the start appended it (never configured, no
// profile copied in) gets the starting values: documents recalculated as lines are typed, the
// article search on the article code, a customer's open order told when its article is typed,
// the current year as search period, the program's own backup procedure.
void GiveStartingProfile(db::Dataset &workstation);

std::optional<PermissionFlags> LogIn(db::Dataset &profiles, db::Dataset &workstation,
                                     const AskCredentials &ask);

} // namespace shell
