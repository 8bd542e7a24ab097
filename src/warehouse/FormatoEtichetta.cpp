/*
 * Reads label layouts from FORMATI and decides whether a layout can hold a label. Both lookups, by
 * name and by family, turn their row into a FormatoEtichetta through the same conversion. Neither
 * checks the geometry: that is left to ControllaFormato, which the caller runs separately and
 * which relies on the computed label width.
 */
#include "warehouse/FormatoEtichetta.h"

#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace warehouse {

// A page of 210 with side margins of 5 and 5, three columns and gaps of 4 gives (210 − 10 − 8) / 3
// = 64. Fewer than one column is counted as one, which avoids a division by zero; ControllaFormato
// still refuses such a layout.
double FormatoEtichetta::LarghezzaEtichetta() const
{
    const int colonne = std::max(numeroColonne, 1);
    return (larghezzaPagina - margineSinistro - margineDestro - spazioColonne * (colonne - 1)) / colonne;
}

namespace {

// The query must already stand on a row. A null number reads as 0 and replaces the struct's
// default, so a row without page measures doesn't fall back to 210 × 297 and ControllaFormato
// refuses it.
FormatoEtichetta Formato(const QSqlQuery &q)
{
    FormatoEtichetta f;
    const auto numero = [&q](const char *name) { return q.value(QString::fromLatin1(name)).toDouble(); };
    f.tipo = q.value(QStringLiteral("TIPO")).toString();
    f.famiglia = q.value(QStringLiteral("FAMIGLIA")).toString().trimmed();
    f.larghezzaPagina = numero("LARGHEZZAPAGINA");
    f.altezzaPagina = numero("ALTEZZAPAGINA");
    f.altezzaEtichette = numero("ALTEZZAETICHETTE");
    f.margineAlto = numero("MARGINEALTO");
    f.margineBasso = numero("MARGINEBASSO");
    f.margineSinistro = numero("MARGINESINISTRO");
    f.margineDestro = numero("MARGINEDESTRO");
    f.spazioColonne = numero("SPAZIOCOLONNE");
    f.numeroColonne = int(numero("NUMEROCOLONNE"));
    f.logo = q.value(QStringLiteral("LOGO")).toString().trimmed();
    f.logoLarghezza = int(numero("LOGOLARGHEZZA"));
    f.logoAltezza = int(numero("LOGOALTEZZA"));
    f.variaColore = q.value(QStringLiteral("VARIACOLORE")).toString() == QLatin1String("S");
    f.carattere = q.value(QStringLiteral("CARATTERE")).toString().trimmed();
    f.dimensione = int(numero("DIMENSIONE"));
    return f;
}

} // namespace

FormatoEtichetta LeggiFormatoEtichetta(db::Database &main, const QString &tipo)
{
    QSqlQuery q = main.Run(QStringLiteral("SELECT * FROM FORMATI WHERE Tipo = ?"), {tipo});
    if (!db::Avanti(q)) throw db::Error(QStringLiteral("Il formato \"%1\" non esiste.").arg(tipo));
    return Formato(q);
}

// The ORDER BY makes the choice repeatable when a family has several layouts. On false, `formato`
// keeps what the caller had in it.
bool PrimoFormatoFamiglia(db::Database &main, const QString &famiglia, FormatoEtichetta &formato)
{
    QSqlQuery q = main.Run(QStringLiteral("SELECT FIRST 1 * FROM FORMATI WHERE FAMIGLIA = ? ORDER BY Tipo"),
                           {famiglia});
    if (!db::Avanti(q)) return false;
    formato = Formato(q);
    return true;
}

// The first failed test throws, so the message names one reason even when several apply. The
// column count comes first because LarghezzaEtichetta hides a count below 1.
void ControllaFormato(const FormatoEtichetta &f)
{
    const auto rifiuta = [&f](const QString &motivo) {
        throw db::Error(
            QStringLiteral("Il formato \"%1\" non può contenere un'etichetta: %2.").arg(f.tipo, motivo));
    };
    if (f.numeroColonne < 1) rifiuta(QStringLiteral("il numero di colonne è minore di 1"));
    if (f.altezzaEtichette <= 0) rifiuta(QStringLiteral("l'altezza delle etichette è nulla"));
    if (f.larghezzaPagina <= 0 || f.altezzaPagina <= 0) rifiuta(QStringLiteral("la pagina non ha misure"));
    if (f.LarghezzaEtichetta() <= 0)
        rifiuta(QStringLiteral("i margini e gli spazi superano la larghezza della pagina"));
    // An exact fit passes: margins of 10 and 10 with a label of 277 fill a page of 297.
    if (f.margineAlto + f.margineBasso + f.altezzaEtichette > f.altezzaPagina)
        rifiuta(QStringLiteral("i margini e l'etichetta superano l'altezza della pagina"));
}

} // namespace warehouse
