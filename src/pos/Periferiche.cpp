/*
 * Holds the fixed tables of till and scale models and finds a model in them by its exact name.
 * Both tables are function-local statics, built on the first call and not changed afterwards, so
 * the pointers that TrovaCassa and TrovaBilancia return stay valid while the program runs and must
 * not be deleted. A new model needs just its row here.
 */
#include "pos/Periferiche.h"

namespace pos {

namespace {

// The values go into ModelloCassa by position, in the order its members are declared. Six of them
// are text, so two swapped columns still compile and merely select the wrong operation.
ModelloCassa Cassa(const char *nome, const char *documento, const char *acconto, const char *richiamo,
                   const char *articoli, const char *ricezione, bool vendite, bool seriale = false)
{
    return ModelloCassa{QString::fromUtf8(nome),
                        QString::fromUtf8(documento),
                        QString::fromUtf8(acconto),
                        QString::fromUtf8(richiamo),
                        QString::fromUtf8(articoli),
                        QString::fromUtf8(ricezione),
                        vendite,
                        seriale};
}

ModelloBilancia Bilancia(const char *nome, const char *articoli, const char *ricezione, bool vendite)
{
    return ModelloBilancia{QString::fromUtf8(nome), QString::fromUtf8(articoli), QString::fromUtf8(ricezione),
                           vendite};
}

} // namespace

const QList<ModelloCassa> &ModelliCassa()
{
    // The row order is the order of the settings list. Just the first row passes the last
    // argument; the others keep seriale at false.
    static const QList<ModelloCassa> modelli{
        Cassa("IBM Entry 01", "ScontrinoIbm", "ScontrinoIbm", "", "", "", false, true),
        Cassa("SAREMA XT Monitor", "", "", "", "MonitorXT", "", true),
        Cassa("NCR Unigalaxy", "", "", "", "NCRUnigalaxy", "NCRUnigalaxy", true),
        Cassa("SWEDA BrainPos", "", "", "", "SwedaBrainPos", "SwedaBrainPos", true),
        Cassa("SWEDA Pos50", "", "", "SwedaPos50", "SwedaPos50", "", true),
        Cassa("SID Smart", "ScontrinoSid", "", "", "", "", false),
        Cassa("Host System", "ScontrinoHost", "ScontrinoHost", "", "", "", false),
        Cassa("RCH S-2000", "", "", "RCHS2000", "Rch2000", "Rch2000", true),
        Cassa("RCH Server", "", "", "", "RchServer", "RchServer", true),
        Cassa("RCH Globe", "", "", "", "RchGlobe", "RchGlobe", true),
        Cassa("FASY Mistral", "", "", "", "FasyMistral", "", true),
        Cassa("RCH KP3002", "", "", "", "", "", false),
        Cassa("DITRON DS-280", "ScontrinoDitron", "", "", "", "", false),
    };
    return modelli;
}

const QList<ModelloBilancia> &ModelliBilancia()
{
    static const QList<ModelloBilancia> modelli{
        Bilancia("Bizerba", "", "", false),
        Bilancia("Berkel XMA 1.3.7", "BerkelCX", "BerkelCX", true),
        Bilancia("Berkel XMA 95a", "BerkelMX", "BerkelMX", true),
        Bilancia("Berkel XMA 95b", "BerkelMX", "BerkelMX", true),
        Bilancia("Berkel XMA 95c", "BerkelMX", "", true),
        Bilancia("Mettler", "Libra98", "", true),
    };
    return modelli;
}

// Compares whole and case-sensitive, so a stored name with padding must be trimmed first; "rch
// globe" gives nullptr.
const ModelloCassa *TrovaCassa(const QString &nome)
{
    for (const ModelloCassa &m : ModelliCassa())
        if (m.nome == nome) return &m;
    return nullptr;
}

// The three "Berkel XMA 95" rows share one article file, but 95c has no step before the reception,
// so a prefix match would not do.
const ModelloBilancia *TrovaBilancia(const QString &nome)
{
    for (const ModelloBilancia &m : ModelliBilancia())
        if (m.nome == nome) return &m;
    return nullptr;
}

} // namespace pos
