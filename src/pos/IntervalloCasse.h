#pragma once

class QBoxLayout;
class QSpinBox;
class QString;
class QWidget;

namespace pos {

// The till range of a workstation that serves several tills ("PosBatch"): two bounds from 1 to
// PosNrCasse, all the tills at first, each bound keeping the range ordered when the other moves
// past it. Added to `layout` with their captions; hidden on a workstation of one till.
struct IntervalloCasse {
    QSpinBox *dalla = nullptr;
    QSpinBox *alla = nullptr;
};
IntervalloCasse AggiungiIntervalloCasse(QWidget *owner, QBoxLayout *layout, const QString &captionDalla,
                                        const QString &captionAlla);

} // namespace pos
