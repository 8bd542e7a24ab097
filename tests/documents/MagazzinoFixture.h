#pragma once

#include "DocumentFixture.h"

#include "documents/Magazzino.h"
#include "documents/Registrazione.h"
#include "documents/Tabelle.h"

#include <QDate>
#include <QStringList>
#include <QVariantHash>

#include <memory>

namespace test {

// A company with stock causali, deposits, two articles (the second moved by details), a
// customer, two suppliers (the second never has its purchase prices updated) and two models
// that move the stock without postings: "DDT" for sales, "BFO" for purchases. The document of
// the form is in m_tabelle; Registra() runs the registration with its stock part as the form
// does.
class StockTest : public DocumentTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The header of a new document of the model.
    void Testata(const QString &modello, const QString &arkRif, int codice,
                 const QDate &data = {2024, 3, 15});
    void Set(const char *campo, const QVariant &valore);
    // Appends a visible line; `colonne` sets further columns (names as in the lines copy).
    int Riga(int articolo, int colli, double confezione, double prezzo, const QVariantHash &colonne = {});
    // Appends a detail of a line.
    int Dettaglio(int rigo, const QString &lotto, int colliN, double quantita,
                  const QVariantHash &colonne = {});
    // Registers the document (a re-registration when m_stato.serieprimaDocumento is set): true when
    // committed. Dialog texts go to m_mostrati; questions take the next of m_risposte (Yes when none).
    bool Registra();

    int Count(const QString &sql, const QVariantList &params = {});
    double Giacenza(int articolo, int deposito);
    // Lines and details of the form as "SerieMag" values and "Seriedet" values, in order.
    QVariantList ChiaviRighe();
    QVariantList ChiaviDettagli();

    std::unique_ptr<documents::TabelleDocumento> m_tabelle;
    documents::StatoRegistrazione m_stato;
    documents::ContestoMagazzino m_contesto;
    QStringList m_mostrati;
    QList<bool> m_risposte;
    // The sale price-list form: the answers it gives, one per showing.
    QList<documents::EsitoListinoVendita> m_listini;
    QList<documents::RigaListinoVendita> m_listiniMostrati;
    // What the form writes for an answer that accepts (none when empty).
    std::function<void(const documents::RigaListinoVendita &)> m_scriviListino;
    std::function<void(documents::Fase)> m_dopoFase;
    QString m_modoFinale;
    int m_protocollo = 0;
    int m_serieprima = 0;
};

} // namespace test
