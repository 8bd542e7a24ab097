/*
 * Checks the row store against two simple models: a list of case numbers for stored values and a
 * linear scan for lookups by key. QVariants go in through Append, Insert and Set, and must come
 * back with the same type, null state and content, even where a column's first value had another
 * type. The scan reads the rows through Value, so the lookup test leans on what the first test
 * establishes. In both tests Reset gives the number of columns before the first row goes in.
 */
#include "platform/db/RowStore.h"

#include <QDateTime>
#include <gtest/gtest.h>

using db::detail::RowStore;

namespace {

// Same type, same null state, same value.
void ExpectSame(const QVariant &have, const QVariant &want, const QString &where)
{
    EXPECT_EQ(have.isValid(), want.isValid()) << where.toStdString();
    EXPECT_EQ(have.metaType(), want.metaType()) << where.toStdString();
    EXPECT_EQ(have.isNull(), want.isNull()) << where.toStdString();
    // A null QString and an empty one compare equal, so the value comparison below would not
    // notice one coming back as the other.
    if (want.metaType().id() == QMetaType::QString) {
        EXPECT_EQ(have.toString().isNull(), want.toString().isNull()) << where.toStdString();
    }
    if (!want.isNull()) {
        EXPECT_EQ(have, want) << where.toStdString();
    }
}

// One column per case: the first value sets the column's type, the others follow it.
const QList<QVariantList> Columns = {
    {QVariant(7), QVariant(QMetaType(QMetaType::Int)), QVariant(-2147483647 - 1), QVariant()},
    {QVariant::fromValue<short>(-3), QVariant::fromValue<short>(32767), QVariant(5)},
    {QVariant(qlonglong(1) << 40), QVariant(QMetaType(QMetaType::LongLong)), QVariant(qlonglong(-1))},
    {QVariant(1.25), QVariant(-0.0), QVariant(QMetaType(QMetaType::Double)), QVariant(QStringLiteral("x"))},
    {QVariant(true), QVariant(false), QVariant(QMetaType(QMetaType::Bool))},
    {QVariant(QDate(2024, 2, 29)), QVariant(QDate()), QVariant(QDate(1, 1, 1)), QVariant(QDateTime())},
    {QVariant(QTime(23, 59, 59, 999)), QVariant(QTime()), QVariant(QTime(0, 0))},
    {QVariant(QDateTime(QDate(2024, 3, 31), QTime(2, 30))), QVariant(QDateTime()),
     QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)), QVariant(QDate(2024, 1, 1))},
    {QVariant(QStringLiteral("àèé testo")), QVariant(QString()), QVariant(QStringLiteral("")),
     QVariant(QMetaType(QMetaType::QString)), QVariant(12)},
    {QVariant(QByteArray("\x00\x01\xff", 3)), QVariant(QByteArray()),
     QVariant(QMetaType(QMetaType::QByteArray))},
    {QVariant(), QVariant(), QVariant(3)},
};

// Cycles through each column's cases at that column's own length, so lengths 3, 4 and 5 combine
// into 60 different rows. Row 5, for example, takes index 1 of the four Int cases, a typed null,
// and index 2 of the three short cases, an Int.
QVector<QVariant> RowOf(int row)
{
    QVector<QVariant> values;
    for (const QVariantList &column : Columns)
        values << column.at(row % column.size());
    return values;
}

} // namespace

TEST(RowStoreTest, ValuesReadBackAsStoredThroughInsertsRemovalsAndChanges)
{
    RowStore store;
    store.Reset(int(Columns.size()));
    // Past one block of rows, with rows put in front, removed and changed on the way.
    QList<int> model; // the case row each stored row holds
    for (int i = 0; i < 9000; ++i) {
        store.Append(RowOf(i));
        model << i;
    }
    store.Insert(0, RowOf(1));
    model.insert(0, 1);
    // Each removal shifts the rows after it, so the model must follow in the same order. Row 0 is
    // the one just put in front. The count ends at 9000 + 1 - 4 + 1 = 8998.
    for (int row : {4096, 17, 0, 8000}) {
        store.Remove(row);
        model.removeAt(row);
    }
    store.Insert(5000, RowOf(3));
    model.insert(5000, 3); // reuses a freed slot
    // Set twice, so that values replace nulls and nulls replace values: from case 2 to case 5 the
    // Int column goes from the smallest int to a typed null, the double column from a typed null
    // to -0.0.
    store.Set(10, RowOf(2));
    model[10] = 2;
    store.Set(10, RowOf(5));
    model[10] = 5;

    ASSERT_EQ(store.size(), int(model.size()));
    // The two ends, the neighbours of the changed row 10, the row inserted at 5000 and rows around
    // 4096, where a wrong shift would show.
    for (int row : {0, 1, 9, 10, 11, 4095, 4096, 4097, 5000, 8190, int(model.size()) - 1}) {
        const QVector<QVariant> want = RowOf(model[row]);
        const QVector<QVariant> have = store.Values(row);
        for (int c = 0; c < int(Columns.size()); ++c) {
            const QString where = QStringLiteral("row %1 column %2").arg(row).arg(c);
            ExpectSame(have.at(c), want.at(c), where);
            ExpectSame(store.Value(row, c), want.at(c), where);
        }
    }
    // A row just past the end gives an invalid QVariant.
    EXPECT_FALSE(store.Value(store.size(), 0).isValid());

    // Clear keeps the column layout: rows can be appended again without another Reset.
    store.Clear();
    EXPECT_TRUE(store.empty());
    store.Append(RowOf(0));
    ExpectSame(store.Value(0, 0), Columns[0][0], QStringLiteral("after clear"));
}

// The index by key answers as a scan of the rows would, whatever happened to the rows since it
// was built: appends, rows put in front and between, removals, changed keys, a key held twice,
// numbers of another type, and text that only differs in case or padding.
TEST(RowStoreTest, TheIndexByKeyFindsTheRowsAScanWouldFind)
{
    RowStore store;
    store.Reset(3);
    const auto row = [](const QVariant &code, const QString &text) {
        return QVector<QVariant>{code, QVariant(text), QVariant(1.5)};
    };
    const auto scan = [&store](const QVector<QVariant> &key, int from) {
        for (int r = from; r < store.size(); ++r) {
            // Null codes match only null codes. Other codes compare as doubles, so 101 and 101.0
            // are the same key, while the text must match exactly.
            const QVariant a = store.Value(r, 0), b = store.Value(r, 1);
            const bool sameCode = a.isNull() || key[0].isNull() ? a.isNull() == key[0].isNull()
                                                                : a.toDouble() == key[0].toDouble();
            if (sameCode && b == key[1]) return r;
        }
        return -1;
    };
    for (int i = 0; i < 5000; ++i)
        store.Append(row(i, QStringLiteral("k%1").arg(i % 7)));
    // Built before the changes below, so the index has to follow them.
    store.IndexBy({0, 1});
    store.Insert(0, row(9000, QStringLiteral("a")));
    store.Insert(2500, row(9001, QStringLiteral("b")));
    // Row 0 is now 9000, so row 10 holds code 9 with text k2: that key must no longer be found.
    store.Remove(10);
    store.Set(100, row(9002, QStringLiteral("c"))); // key changed
    store.Append(row(9001, QStringLiteral("b")));   // the same key twice
    store.Append(row(QVariant(QMetaType(QMetaType::Int)), QStringLiteral("n")));
    const struct {
        QVariant code;
        const char *text;
        int from;
    } cases[] = {
        {9000, "a", 0},
        {9001, "b", 0},
        {9001, "b", 2501},
        {9002, "c", 0},
        {101, "k3", 0},
        {101.0, "k3", 0},
        {qlonglong(4999), "k1", 0},
        {9, "k2", 0},
        {9, "k2", 1000},
        {101, "K3", 0},
        {101, "k3 ", 0},
        {QVariant(QMetaType(QMetaType::Int)), "n", 0},
        {QVariant(), "n", 0},
        {77777, "k0", 0},
    };
    for (const auto &c : cases) {
        const QVector<QVariant> key{c.code, QVariant(QString::fromLatin1(c.text))};
        SCOPED_TRACE(
            QStringLiteral("%1 %2 from %3").arg(c.code.toString(), c.text).arg(c.from).toStdString());
        EXPECT_EQ(store.FindKey(key, c.from), scan(key, c.from));
    }
    // Checks the position itself, not just agreement with the scan. The first 9001 went in at 2500
    // and moved to 2499 with the removal of row 10, so a search from 2501 must pass it and reach
    // the one appended next to last.
    EXPECT_EQ(store.FindKey({9001, QStringLiteral("b")}, 2501), store.size() - 2);
    store.Clear();
    EXPECT_EQ(store.FindKey({9000, QStringLiteral("a")}), -1);
}
