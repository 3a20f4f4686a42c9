#pragma once

#include <QUrl>
#include <QWidget>

class TextLine;

// The chosen save folder on the save-folder page: the folder's name between
// a folder symbol and a green check mark, on a faint green rounded box. A
// long name is shortened on its one line; the check mark keeps its place.
class OnboardingFolderRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int symbolSize = 14;
    static constexpr int spacing = 10;
    static constexpr int namePixelSize = 13;
    static constexpr qreal cornerRadius = 10;

    explicit OnboardingFolderRow(QWidget* parent = nullptr);

    void setFolder(const QUrl& folder);
    QUrl folder() const { return folder_; }
    // The folder's own name, the last part of its path.
    QString folderName() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl folder_;
    TextLine* name_;
};
