#pragma once

#include "app/Commands.h"
#include "shell/MenuRules.h"

#include <QString>

#include <array>
#include <vector>

// What the main window offers, as data: the menu bar, the ten program pages, the activities
// view, its control panel and the toolbar. The main window builds its widgets from these trees.
namespace shell {

using app::Command;

// An entry of the menu bar or of a program page: a command, or a parent of further entries.
struct MenuNode {
    QString caption;
    Command command = Command::None;
    Rule rule = Rule::Always;
    std::vector<MenuNode> children;
    bool separator = false;

    bool IsParent() const { return !children.empty(); }
};

// The top menus, from "&Archivi" to "?".
const std::vector<MenuNode> &MenuBarTree();

struct ProgramPage {
    int program;         // 1 to 10, the value of the current program
    QString title;       // in the programs bar
    QString headerTitle; // on the page's header band
    QString description; // the line under the header title
    std::vector<MenuNode> entries;
};

// The ten program pages, in the order of their titles.
const std::array<ProgramPage, ProgramCount> &ProgramPages();

struct Shortcut {
    QString caption; // the label of an activity or control-panel entry, or a toolbar hint
    Command command;
    QString badge = {}; // the letters or sign on its icon
};

const std::vector<Shortcut> &Activities();   // the ten icons of the activities view
const std::vector<Shortcut> &ControlPanel(); // "Configurazione Sistema", "Stampanti", "Rileggi Database"
const std::vector<Shortcut> &ToolbarButtons();

} // namespace shell
