#pragma once

#include "masterdata/RepCodici.h"
#include "platform/core/Money.h"
#include "printing/ReportForm.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace app {
struct ReportContext;
}
namespace db {
class Query;
}
namespace rep {
class Label;
}

// The sales composites: 90 (the day's till or scale posting) and 95 (the period sales analysis).
// TRepVRep, TRepVFam, TRepVArt and TRepVCos are shared: they print the local summaries cassa and
// plu against the figures of the form that filled them, the source of their code.
namespace pos {

// What the shared forms take from their source form.
struct FonteRiepilogo {
    Money totaleImponibile;  // the total the "% su Tot." columns divide by
    QString piede;           // the page footer; empty: the print manager's
    int limiteReferenze = 0; // TRepVArt prints the rows numbered below it; 0: all
};

// The source of code 95, set by the period analysis while it can print; empty otherwise.
struct FontiRiepilogo {
    static inline std::function<FonteRiepilogo()> Selezione;
};

// The source of the code: the open posting form for 90, the period analysis otherwise. Throws
// db::Error when that form is not open.
FonteRiepilogo FonteDelCodice(int codiceReport);

// Registers 90 with the print manager.
void RegisterSalesReports();

} // namespace pos

// "Chiusura Giornata": the currency and the ten figures of the posting form's monitor.
class TRepVGen : public printing::ReportForm {
public:
    TRepVGen(QObject *owner, const app::ReportContext &context);
    rep::Label *TestaPagina = nullptr;
    rep::Label *PiediPagina = nullptr;
};

// The shared list forms over the local summaries.
class TRepVRiepilogo : public masterdata::TRepElenco {
    Q_OBJECT
public:
    pos::FonteRiepilogo Fonte;

protected:
    TRepVRiepilogo(QObject *owner, const app::ReportContext &context, const QString &titolo,
                   const QString &sql, bool formatoImporti);
    void Maschere(const QList<int> &importi, const QList<int> &percentuali);
    // Binds the source's total (and, with `limita`, the row limit) and opens the rows.
    void Apri(bool limita = false);
    db::Query *Query1 = nullptr;

private:
    TRepVRiepilogo(QObject *owner, const app::ReportContext &context, const QString &titolo, db::Query &righe,
                   bool formatoImporti);
    bool m_formatoImporti;
};

class TRepVRep : public TRepVRiepilogo { // "Riepilogo Reparti"
    Q_OBJECT
public:
    TRepVRep(QObject *owner, const app::ReportContext &context);
};

class TRepVFam : public TRepVRiepilogo { // "Riepilogo Famiglie"
    Q_OBJECT
public:
    TRepVFam(QObject *owner, const app::ReportContext &context);
};

class TRepVArt : public TRepVRiepilogo { // "Referenze più vendute"
    Q_OBJECT
public:
    TRepVArt(QObject *owner, const app::ReportContext &context);
};

class TRepVCos : public TRepVRiepilogo { // "Referenze sotto costo"
    Q_OBJECT
public:
    TRepVCos(QObject *owner, const app::ReportContext &context);
};
