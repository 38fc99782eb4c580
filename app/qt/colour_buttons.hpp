#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

#include "carpet/colours.hpp"

// The colours of a picture that leaves the window, as the export and print dialogs ask
// them: a button for the outline's and one for the fill's, each showing its colour in a
// swatch, named with it for a screen reader and opening the colour chooser at it, and
// one that swaps them.
class ColourButtons final : public QWidget {
  public:
    ColourButtons(QWidget* parent, const carpet::Colours& start);

    // In the order the focus goes through them.
    QPushButton* const Outline;
    QPushButton* const Fill;
    QPushButton* const Swap;

    const carpet::Colours& Chosen() const { return colours_; }

    // Whether the colours may be taken; the same colour twice is refused with the reason
    // in a box under this title, and the focus goes to the outline's button to mend it.
    bool Acceptable(const QString& title);

  private:
    void ShowColours();
    void Choose(carpet::Pixel* colour);

    carpet::Colours colours_;
};
