#pragma once

#include <QComboBox>

namespace platform {

// The drop-down list of a dialog template. The template's height is that of
// the open list, so the list never grows beyond it: with more entries than
// fit, it scrolls. (A plain QComboBox in most styles opens as tall as all its
// entries, off the screen with a few dozen of them.)
class DropDownList : public QComboBox {
    Q_OBJECT

public:
    explicit DropDownList(QWidget* parent = nullptr);

    // The most the open list may take in pixels; 0 leaves it to the style.
    void SetListHeight(int pixels);
    int ListHeight() const { return m_nListHeight; }

    void showPopup() override;

private:
    int m_nListHeight = 0;
};

} // namespace platform
