#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace db {
class Dataset;
}

namespace test {

// The window that deletes the rows of each table of the deletion map, and the dataset through
// which it deletes them: a sweep deletes as the window does, with every handler the window adds.
struct FinestraCheCancella {
    QString tabella;
    // Opens the window (or the data module it deletes through), owned by the caller.
    std::function<std::unique_ptr<QObject>()> apri;
    // The window's dataset of `tabella`, positioned on the row with `chiave` (one value per key
    // column); null when the window does not show it.
    std::function<db::Dataset *(QObject &finestra, const QVariantList &chiave)> riga;
};

const std::vector<FinestraCheCancella> &FinestreCheCancellano();
const FinestraCheCancella *FinestraDi(const QString &tabella);

} // namespace test
