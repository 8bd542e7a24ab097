#pragma once

#include <QWidget>

class QPushButton;
namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Documenti Collegati": the documents that refer to a document (the delivery notes invoiced in
// it), or the one it refers to; each opens like a document of the search, with the same checks
// of the operator's profile. On top; frees itself when closed.
class TFCollegamenti : public QWidget {
    Q_OBJECT
public:
    // `serieprima` is the document's key, `riferimento` its RiferimentoFattura (0 when none).
    TFCollegamenti(QWidget *owner, int serieprima, int riferimento);

    void Button1Click(); // "&Dettagli", double click, Enter

    db::Query *Query1 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Dettagli"
    QPushButton *Button2 = nullptr; // "&Esci"

private:
    void BuildUi();
};
