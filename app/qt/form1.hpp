#pragma once

#include <QAction>
#include <QByteArray>
#include <QImage>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "carpet/pattern.hpp"
#include "carpet/press_state.hpp"
#include "paint_box.hpp"

// The program's one window: the drawing area and the button that draws a new carpet.
// The drawing area's context menu, Ctrl+C and Ctrl+S copy and save the picture once
// there is one.
class TForm1 final : public QWidget {
  public:
    TForm1();

    QPushButton* const Button1;
    TPaintBox* const PaintBox1;
    QAction* const CopyAction;
    QAction* const SaveAction;

    // One press: a fresh pattern from the tick count, painted at once.
    void Button1Click();

    // The pattern of the last press; all off before the first.
    const carpet::Pattern& Pattern() const { return presses_.Pattern(); }

    // The drawing area as it shows, with the recipe as its text.
    QImage Picture() const;
    // Picture() as PNG.
    QByteArray PictureAsPng() const;
    // Writes the PNG whole or not at all; the reason when it fails, else empty.
    QString WritePicture(const QString& path) const;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // The drawing area as it shows, without text.
    QImage Pixels() const;
    // Those pixels with the recipe as their text, and as PNG with the recipe.
    QImage WithRecipe(QImage image) const;
    QByteArray PngOf(const QImage& image) const;
    void CopyPicture();
    void SavePicture();
    void ShowPictureMenu(const QPoint& global_position);

    carpet::PressState presses_;
};
