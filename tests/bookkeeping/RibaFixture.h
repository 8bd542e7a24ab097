#pragma once

#include "PrimanotaFixture.h"

#include <QDate>

namespace test {

// The journal fixture with what the bank windows need: customer 10 with a VAT number and a
// delivery address, a second customer (11), a portfolio group 7 with two bank accounts (701,
// 702), an income account for financing (305), and the settings that point at them.
class RibaTest : public PrimanotaTest {
protected:
    void SetUp() override;

    // A customer invoice of customer 10 with one due date per amount, seriescad from
    // `seriescad` on; its due dates get the kind and batch given (null when empty / -1).
    void Fattura(int protocollo, int serieprima, const QList<double> &rate, int seriescad,
                 const QString &tipo = QString(), int distinta = -1,
                 const QString &divisa = QStringLiteral("EUR"));
    // Raises on every write of the table until DropFailure.
    void FailOn(const QString &table);
    void DropFailure();
    double Rata(int seriescad);
    QVariant Scad(const QString &column, int seriescad);
};

} // namespace test
