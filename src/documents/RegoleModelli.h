#pragma once

#include <QString>

namespace db {
class Dataset;
}

namespace documents {

// The checks of a model before it is confirmed, in order: the first that fails gives its
// warning; an empty text when the model can be confirmed.
QString ControllaModello(const db::Dataset &modello);

// The values of a new model.
void ValoriNuovoModello(db::Dataset &modello);

} // namespace documents
