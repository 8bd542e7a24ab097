#pragma once

class QComboBox;

namespace ui {

// A combo whose choice asks a question or changes data acts only on a choice the user made: a
// pick from its list, Return or Enter, or leaving the box. Typing the start of an item and the
// arrow keys only show the item, without `activated`, so no question opens while the user is
// still typing and no keystroke typed meanwhile answers it. Typing finds an item whose whole text
// is what was typed before one that merely starts with it ("Fattura" is not "Fattura acquisto");
// a space goes into the text once typing has begun. A data-aware box does this only while its
// record is being edited, or once a key has started the edit where the box may start one, and
// writes its field on the choice.
void ActsOnChoice(QComboBox *combo);

// The keys that open a drop-down (F4, Alt+Down, Alt+Up) belong to the combo box that has the
// focus, installed once on the application: a window's shortcut on the same key (the document's F4
// "Documenti Elettronici") acts from its other controls only.
void CombosKeepTheirListKeys();

} // namespace ui
