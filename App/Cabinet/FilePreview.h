#pragma once

#include <QDialog>

namespace zuvex {

//! The preview window of a local copy of an exchanged file: an image, a text, or a note that it
//! cannot be shown; "Открыть в другом приложении" hands the copy to the desktop on a click, and
//! is not offered for a file that could run.
class FilePreview final : public QDialog
{
    Q_OBJECT

public:
    enum class Kind { image, text, other };
    //! Image when Qt reads it as one; text when its bytes are UTF-8 without NUL.
    static Kind kindOf(const QString& localPath);

    FilePreview(QString localPath, QString name, QWidget* parent);

    const QString& localPath() const { return m_localPath; }
    Kind kind() const { return m_kind; }

private:
    QString m_localPath;
    Kind m_kind;
};

} // namespace zuvex
