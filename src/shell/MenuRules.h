#pragma once

#include <array>
#include <optional>

// Which areas and entries of the main window are shown: a pure function of the module switches
// of the settings record and of the permission flags of the logged-in profile.
namespace shell {

// The switches and flags the rules read.
struct MenuSwitches {
    bool gestionePersonale = false;
    bool gestioneAssistenza = false;
    bool gestioneCommercio = false;
    bool gestioneLibri = false;
    bool gestioneAffiliati = false;
    std::optional<int> modemId; // 1: a shop, 0: the head office; empty: neither
    bool inviaGiacenze = false;
    bool tracciabilita = false;
    bool gestioneDatabase = false;
    bool gestionePeriferiche = false;
    bool verificaFornitori = false;
    bool verificaArticoli = false;
    bool nielsenActive = false;
    // permission flags of the profile
    bool bloccoMag = false;
    bool bloccoAnagraficaArticoli = false;
};

// The rule that decides whether a program title, top menu, page entry or menu item is shown.
enum class Rule {
    Always,
    Magazzino,          // the stock area: hidden for profiles without stock handling
    Risorse,            // staff module
    Assistenza,         // service module
    Commercio,          // web-shop module
    Libri,              // school-book module
    GestioneAffiliati,  // affiliate network
    InvioMovimenti,     // a shop sends its movements
    InvioAggiornamenti, // the head office sends updates
    InvioGiacenze,      // the head office sends stock, when asked
    Tracciabilita,
    Database,
    Periferiche,
    VerificaFornitori,
    VerificaArticoli,
    Nielsen
};

bool RuleAllows(Rule rule, const MenuSwitches &switches);

// The ten programs, numbered as the main window's current program (1 to 10).
inline constexpr int ProgramCount = 10;
// The rule of program n (1-based), shared by its title in the programs bar and its top menu.
Rule ProgramRule(int program);

// Top of each program title's row in the programs bar (index 0 = program 1), or empty when the
// title is hidden: visible titles stack from FirstTitleTop, one TitleRowHeight each, without gaps.
inline constexpr int FirstTitleTop = 107;
inline constexpr int TitleRowHeight = 28;
std::array<std::optional<int>, ProgramCount> TitleTops(const MenuSwitches &switches);

} // namespace shell
