#pragma once

namespace db {
class Dataset;
}

// Changes to the company list (the workstation's list of company databases) made by the
// company list dialog. Each runs as one transaction on the list's connection and leaves the
// list on the row marked Attivo, the company in use.
namespace shell {

// Marks the row with the given Alias as the company opened at start (Predefinito), and no other.
void MakeDefaultCompany(db::Dataset &list, int alias);

// Marks the row with the given Alias as the company in use (Attivo), and no other; unless
// keepDefault, it becomes the company opened at start too.
void ActivateCompany(db::Dataset &list, int alias, bool keepDefault);

} // namespace shell
