#pragma once

#include "app/Dati.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <memory>

namespace test {

// A registered document: its registration, the journal line of its subject and its header.
struct Doc {
    int protocollo = 0;
    int serieprima = 0;
    QString soggetto = QStringLiteral("Clienti");
    int codSub = 10;
    QString tipoDoc = QStringLiteral("Fattura");
    QString documento = QStringLiteral("FT");
    int numDoc = 1;
    QString serie = QStringLiteral("A");
    QDate data = QDate(2026, 3, 2);
    double totale = 100;
    QString divisa = QStringLiteral("EUR");
    QString inoltrato = QString();
    QString scheda = QString();
    int riferimentoFattura = 0;
    QString internet = QString();
    QString puntoVendita = QString();
};

// A stock movement of a registered document.
struct Mov {
    int seriemag = 0;
    int serieprima = 0;
    int codArt = 100;
    QString idMag = QStringLiteral("VEN");
    int colli = 1;
    double confezione = 1;
    double unitario = 10;
    int colliOmaggio = 0;
    double confezioneOmaggio = 0;
    double sc1 = 0;
    int magazzino = 1;
    QString rigoLibero = QString();
    QString divisa = QStringLiteral("EUR");
    double valoreOmaggio = 0;
};

// A fresh company with the data module connected as the main window leaves it and a small
// archive to search: ledgers 1 (customers) and 2 (suppliers), customers 10 "Bianchi Mario" and
// 11 "Rossi Anna", supplier 20 "Verdi Srl", euro and dollar (1 USD = 0.8 EUR), deposit 1,
// departments 1 (ordinary), 2 (excluded) and 3 (expenses), articles 100 "Vite" (with batches),
// 101 "Dado" of department 1, 102 of department 2 and 103 of department 3, causali "ACQ"
// (+1, suppliers), "VEN" (-1, customers) and "TRA" (-1, a transfer), model "FT".
class ArchivioTest : public DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void Exec(const QString &sql, const QVariantList &params = {});
    QVariant Value(const QString &sql, const QVariantList &params = {});
    int Count(const QString &table, const QString &where = QString());
    void Setting(const QString &column, const QVariant &value);
    void Profile(const QString &column, const QVariant &value);

    void Registra(const Doc &doc);
    void Registra(const Mov &mov);
    void Dettaglio(int seriemag, const QString &dettaglio, const QString &riferimenti, double quantita);

    Company m_observer;
    std::unique_ptr<TDati> m_dati;
    // Set before SetUp to build the company on the test server under this file name instead: the
    // data module then reaches it as a workstation of the server does, and m_fileSulServer is the
    // path the other workstations open.
    QString m_nomeSulServer;
    QString m_fileSulServer;
};

} // namespace test
