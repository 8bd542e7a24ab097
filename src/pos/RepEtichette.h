#pragma once

#include "printing/ReportForm.h"
#include "warehouse/FormatoEtichetta.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>

namespace rep {
class Band;
class TableSource;
} // namespace rep

namespace pos {

class ListaEtichette;
struct LayoutEtichetta;
struct VistaLista;

using warehouse::ControllaFormato;
using warehouse::FormatoEtichetta;
using warehouse::LeggiFormatoEtichetta;
using warehouse::PrimoFormatoFamiglia;

// The layout's logo; throws db::Error naming the file when it cannot be read.
QImage CaricaLogo(const FormatoEtichetta &formato);

// The boxes of the label window the reports read.
struct OpzioniEtichette {
    bool prezzoCodice = true;      // "Prezzo e codice anagrafico"
    bool prezzoPrecedente = false; // "Mostra prezzo precedente nella stampa delle offerte"
    bool saltaPromozioni = false;  // "Non stampare i frontalini degli articoli in promozione"
};

// The rows of the work list as shown, with their calculated columns worked out once each, under
// the upper-case names the label reports read.
std::unique_ptr<rep::TableSource> RigheEtichette(const ListaEtichette &lista, const LayoutEtichetta &layout,
                                                 bool prezzoCodice, const VistaLista &vista);
// The saved labels (Label), one row per label.
std::unique_ptr<rep::TableSource> RigheLabel(db::Database &local);

// A label report: the page, margins and label band of its layout, one label per row, in the
// layout's columns.
class TRepEtichette : public printing::ReportForm {
public:
    TRepEtichette(QObject *owner, const QString &titolo, const FormatoEtichetta &formato,
                  std::unique_ptr<rep::TableSource> righe);
    ~TRepEtichette() override;

    rep::TableSource &Righe() { return *m_righe; }

protected:
    rep::Band &Etichetta() { return *m_etichetta; }
    double Larghezza() const { return m_larghezza; }
    double Altezza() const { return m_altezza; }
    const FormatoEtichetta &Formato() const { return m_formato; }
    // The logo at the layout's size (× `scala`) at the given place.
    void AggiungiLogo(double left, double top, double scala, bool centrato = false);

    FormatoEtichetta m_formato;
    QColor m_colore; // PUNTATORI.ColoreLogo

private:
    std::unique_ptr<rep::TableSource> m_righe;
    rep::Band *m_etichetta = nullptr;
    double m_larghezza = 0, m_altezza = 0;
};

// "Stampa Frontalini" (family "Battente"): the shelf tag.
class TRepLab1 : public TRepEtichette {
public:
    TRepLab1(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe,
             const OpzioniEtichette &opzioni);
};

// "Etichette" (family "Etichetta"): the product label, over the saved labels.
class TRepEti1 : public TRepEtichette {
public:
    TRepEti1(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe);
};

// "Stampa Offerte" (family "Offerta", the tag) and "Stampa Locandine Offerte" (family
// "Locandina", the poster): the offer with its two price places.
class TRepLab2 : public TRepEtichette {
public:
    TRepLab2(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe,
             const OpzioniEtichette &opzioni, bool locandina = false);
};

class TRepLab3 : public TRepLab2 {
public:
    TRepLab3(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe,
             const OpzioniEtichette &opzioni);
};

// "Stampa Locandine Offerte" (family "FuoriBanco"): the counter sign.
class TRepLab4 : public TRepEtichette {
public:
    TRepLab4(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe);
};

// "Stampa Frontalini" (family "Blister"): the blister label.
class TRepLab5 : public TRepEtichette {
public:
    TRepLab5(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe,
             const OpzioniEtichette &opzioni);
};

// "Stampa Locandine Informazioni" (family "Note"): the technical sheet of each article.
class TRepInfo : public TRepEtichette {
public:
    TRepInfo(QObject *owner, const FormatoEtichetta &formato, std::unique_ptr<rep::TableSource> righe,
             const OpzioniEtichette &opzioni);
};

// Where the catalogue takes its articles and columns.
struct OrigineCatalogo {
    QList<int> articoli;       // the articles, in order
    int colonne = 2;           // 0 or less: 2
    bool soloGiacenza = false; // "Solo articoli con giacenza": articles without stock above 0 left out
};

// "Catalogo Prodotti": photo, code, description, notes and EAN code of each article, page header
// and footer pictures of the settings.
class TRepCata : public printing::ReportForm {
public:
    TRepCata(QObject *owner, db::Database &main, const OrigineCatalogo &origine);
    ~TRepCata() override;

private:
    std::unique_ptr<rep::TableSource> m_righe;
};

// The report of a layout's family over the work list, owned by `owner`; null for "Segnacolli"
// (which prints nothing). Throws db::Error for a layout that cannot hold a label or a missing
// picture.
std::unique_ptr<printing::ReportForm>
CreaReportEtichette(QObject *owner, const FormatoEtichetta &formato, const ListaEtichette &lista,
                    const LayoutEtichetta &layout, const OpzioniEtichette &opzioni, const VistaLista &vista);

// Registers the catalogue (151) printed from the article selection.
void RegisterLabelReports();

} // namespace pos
