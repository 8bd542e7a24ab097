#pragma once

#include <vector>

// The settings columns the configuration editor binds on its tabs, with their controls.
namespace shell {

enum class ConfigControl {
    Edit,   // a line edit
    Secret, // a password of an outside service: a write-only, masked edit
    Check,  // a check box, "S"/"N" (true/false on the workstation profile)
    Lookup, // a drop-down list of another table's rows (`list` names the table)
    Choice  // a drop-down list of fixed values (`list` holds them, "|"-separated)
};

enum class ConfigStore {
    Settings,   // PUNTATORI
    Workstation // the workstation profile Preferiti.DB
};

struct ConfigField {
    const char *tab; // the tab title, without its surrounding blanks
    const char *group;
    const char *column;
    ConfigControl control;
    const char *caption;
    const char *list;
    ConfigStore store = ConfigStore::Settings;
    int digits = 0; // an edit of a number of so many digits; 0: as long as its column
};

// In the order of the tabs, each tab's controls in their order.
const std::vector<ConfigField> &ConfigFields();

} // namespace shell
