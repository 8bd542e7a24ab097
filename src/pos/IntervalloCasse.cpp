/*
 * Builds the two linked spin boxes of a till range from the workstation profile in
 * Dati->Preferiti. The profile is read once, while building, so a later change to it does not move
 * the bounds or show the widgets.
 */
#include "pos/IntervalloCasse.h"

#include "app/Dati.h"
#include "platform/db/Dataset.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <initializer_list>

namespace pos {

IntervalloCasse AggiungiIntervalloCasse(QWidget *owner, QBoxLayout *layout, const QString &captionDalla,
                                        const QString &captionAlla)
{
    // A till count of zero or less still gives the valid range 1 to 1.
    const int casse = qMax(1, Dati->Preferiti->FieldByName(QStringLiteral("PosNrCasse")).AsInteger());
    IntervalloCasse intervallo{new QSpinBox(owner), new QSpinBox(owner)};
    for (QSpinBox *spin : {intervallo.dalla, intervallo.alla})
        spin->setRange(1, casse);
    intervallo.dalla->setValue(1);
    intervallo.alla->setValue(casse);
    // The two handlers cannot loop: with 4 to 5, lowering the upper bound to 2 sets the lower to
    // 2, whose own handler finds 2 not below 2.
    QObject::connect(intervallo.dalla, &QSpinBox::valueChanged, intervallo.alla, [intervallo](int v) {
        if (intervallo.alla->value() < v) intervallo.alla->setValue(v);
    });
    QObject::connect(intervallo.alla, &QSpinBox::valueChanged, intervallo.dalla, [intervallo](int v) {
        if (intervallo.dalla->value() > v) intervallo.dalla->setValue(v);
    });
    const bool batch = Dati->Preferiti->FieldByName(QStringLiteral("PosBatch")).AsBoolean();
    for (QWidget *w : std::initializer_list<QWidget *>{new QLabel(captionDalla, owner), intervallo.dalla,
                                                       new QLabel(captionAlla, owner), intervallo.alla}) {
        w->setVisible(batch);
        layout->addWidget(w);
    }
    return intervallo;
}

} // namespace pos
