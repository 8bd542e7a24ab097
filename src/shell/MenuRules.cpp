/*
 * Turns module switches and profile flags into show-or-hide decisions and stacks the program
 * titles from them. TitleTops asks ProgramRule for a program's rule and RuleAllows for the verdict
 * on it, one program after another. Nothing is kept between calls, so a change of switches takes
 * effect on the next call.
 */
#include "shell/MenuRules.h"

namespace shell {

bool RuleAllows(Rule rule, const MenuSwitches &s)
{
    switch (rule) {
    case Rule::Always:
        return true;
    case Rule::Magazzino:
        return !s.bloccoMag;
    case Rule::Risorse:
        return s.gestionePersonale;
    case Rule::Assistenza:
        return s.gestioneAssistenza;
    case Rule::Commercio:
        return s.gestioneCommercio;
    case Rule::Libri:
        return s.gestioneLibri;
    case Rule::GestioneAffiliati:
        return s.gestioneAffiliati;
    case Rule::InvioMovimenti:
        // An empty modemId equals neither 1 nor 0, so it hides all three sending entries.
        return s.modemId == 1;
    case Rule::InvioAggiornamenti:
        return s.modemId == 0;
    case Rule::InvioGiacenze:
        return s.modemId == 0 && s.inviaGiacenze;
    case Rule::Tracciabilita:
        return s.tracciabilita;
    case Rule::Database:
        return s.gestioneDatabase;
    case Rule::Periferiche:
        return s.gestionePeriferiche;
    case Rule::VerificaFornitori:
        return s.verificaFornitori;
    case Rule::VerificaArticoli:
        return s.verificaArticoli && !s.bloccoAnagraficaArticoli;
    case Rule::Nielsen:
        return s.nielsenActive;
    }
    return true;
}

Rule ProgramRule(int program)
{
    switch (program) {
    case 3:
        return Rule::Magazzino;
    case 6:
        return Rule::Risorse;
    case 7:
        return Rule::Assistenza;
    case 8:
        return Rule::Commercio;
    case 9:
        return Rule::Libri;
    default:
        return Rule::Always;
    }
}

std::array<std::optional<int>, ProgramCount> TitleTops(const MenuSwitches &switches)
{
    std::array<std::optional<int>, ProgramCount> tops;
    int row = 0;
    for (int program = 1; program <= ProgramCount; ++program) {
        if (!RuleAllows(ProgramRule(program), switches)) continue;
        // The row counts shown titles only: with bloccoMag set and the module switches off,
        // programs 1, 2, 4, 5 and 10 get 107, 135, 163, 191 and 219.
        tops[program - 1] = FirstTitleTop + row * TitleRowHeight;
        ++row;
    }
    return tops;
}

} // namespace shell
