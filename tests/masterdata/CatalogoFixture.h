#pragma once

#include "ArticoliFixture.h"

#include <QDate>

namespace test {

// The article company of ArticoliTest with stock causali that move stock ("ACQ" loads, "VEN"
// unloads), and helpers for price-list rows, promotions and registered movements.
class CatalogoTest : public ArticoliTest {
protected:
    void SetUp() override;

    // A sale price in a list, standing (codPer 0) or of a promotion.
    void Prezzo(int codArt, int listino, double prezzoIC, double prezzoIE, int codPer = 0,
                const QString &idFor = QString());
    // A promotion running from `inizio` to `fine`; returns its Cod_Per.
    int Promozione(int codPer, const QString &nome, const QDate &inizio, const QDate &fine);
    // One registered document line of `quantita` units (colli x 1) at `unitario` each, on deposit 1.
    void Movimento(int serieprima, const QString &idMag, const QString &soggetto, int codice,
                   const QDate &data, int codArt, int colli, double unitario);

    int m_serieMag = 0;
};

} // namespace test
