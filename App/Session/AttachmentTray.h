#pragma once

#include "ZuvexCore/Cabinet/AttachmentAPI.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace zuvex {

class SessionController;

//! The files attached to a chat's next prompt, uploaded into the chat as soon as they are added.
class AttachmentTray final : public QObject
{
    Q_OBJECT

public:
    struct Item
    {
        QUuid id;
        QString name;
        double progress = 0; //!< 0 to 1; 1 once uploaded
        std::optional<QString> path; //!< on the console, once uploaded
        bool failed = false;

        bool uploading() const { return !path && !failed; }
        bool operator==(const Item&) const = default;
    };

    //! Larger files are refused before anything is sent.
    static constexpr qint64 uploadLimit = 100 * 1024 * 1024;

    explicit AttachmentTray(QObject* parent = nullptr);

    const QList<Item>& items() const { return m_items; }

    //! Adds an uploading item and uploads the bytes through `controller` (borrowed).
    QUuid upload(const QString& name, QByteArray data, SessionController* controller);
    //! The same with an open file, read as it goes out.
    QUuid upload(const QString& name, std::unique_ptr<QIODevice> source, SessionController* controller);
    void setProgress(double progress, const QUuid& id);
    //! With a path the item is uploaded, without one it failed.
    void finish(const QUuid& id, const std::optional<QString>& path);
    void remove(const QUuid& id);
    //! Empties the tray; uploads still running land nowhere.
    void clear();
    //! Puts items back in front of those added since, skipping any still there.
    void restore(const QList<Item>& items);

    bool isUploading() const;
    //! One line per uploaded file and a closing sentence; empty when none is uploaded.
    QString attachmentNote() const;
    static QString note(const QList<Item>& items);

Q_SIGNALS:
    void itemsChanged();

private:
    using Send = std::function<QCoro::Task<std::optional<AttachmentAPI::AttachedFile>>(SessionController&,
                                                                                       RelayAPI::Progress)>;
    QUuid start(const QString& name, SessionController* controller, Send send);
    Item* find(const QUuid& id);

    QList<Item> m_items;
};

} // namespace zuvex
