#pragma once

#include "App/Session/AttachmentTray.h"
#include "ZuvexCore/Relay/ModelCatalogue.h"
#include "ZuvexCore/Relay/PermissionMode.h"
#include "ZuvexCore/Relay/RelaySession.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! What the composer says and decides, without pixels.
class ComposerText final
{
public:
    ComposerText() = delete;

    //! No send while a file uploads; otherwise text or an uploaded file is needed.
    static bool canSend(const QString& draft, const QList<AttachmentTray::Item>& items);
    static QString placeholder(bool isRemote, bool isWorking);
    //! Empty when nothing is queued.
    static QString queueNote(qsizetype count);
    //! The prompt: the text, a blank line and the note of the uploaded files.
    static QString message(const QString& text, const QString& note);
    //! The send button shows unless the agent works and there is nothing to send.
    static bool showsSend(bool isWorking, bool canSend);

    //! One item of the model, depth or mode menus.
    struct MenuItem
    {
        QString id;
        QString title;
        QString symbol; //!< "checkmark" on the current choice; may be empty
        bool checked = false;
        bool operator==(const MenuItem&) const = default;
    };

    //! "модель" without a catalogue, else "<model> · <depth in lower case>".
    static QString modelSummary(const std::optional<ModelCatalogue>& catalogue, const RelaySession& session);
    static QList<MenuItem> modelItems(const std::optional<ModelCatalogue>& catalogue, const RelaySession& session);
    static QList<MenuItem> effortItems(const std::optional<ModelCatalogue>& catalogue, const RelaySession& session);
    static QList<MenuItem> modeItems(PermissionMode current);
    static QString modeSymbol(PermissionMode mode);

    //! "Файл «…» больше 100 МБ — его не приложить" for a file over the upload limit.
    static QString tooLargeText(const QString& name);

    static QString attachTip();
    static QString modelHelpTitle();
    static QString modelHelpText();
    static QString modeHelpTitle();
    static QString modeHelpText();
};

} // namespace zuvex
