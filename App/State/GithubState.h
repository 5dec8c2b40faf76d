#pragma once

#include "App/State/SectionState.h"
#include "ZuvexCore/Cabinet/GithubLink.h"

#include <QString>

#include <optional>

namespace zuvex {

//! What the GitHub section shows and sends: the console's link, the token being typed and the
//! failure of the last link attempt. The token goes only to the console and is emptied once the
//! console took it.
class GithubState final : public SectionState
{
    Q_OBJECT

public:
    //! What a link attempt says when there is no console to send the token to.
    static const QString noConnection;

    using SectionState::SectionState;

    //! Until the first read ends, and while a read runs.
    bool loading() const { return m_read.pending(); }
    const std::optional<GithubLink>& link() const { return m_link; }
    //! The row of the link shows, not the token form.
    bool linked() const { return !loading() && m_link && m_link->linked; }
    const QString& token() const { return m_token; }
    void setToken(QString token);
    //! A token of blanks only is sent as typed; only an empty field cannot be.
    bool canLink() const { return !m_token.isEmpty(); }
    //! The last link attempt's failure; reads and unlinks leave it in place.
    const std::optional<QString>& failure() const { return m_linking.failure(); }

    //! Reads the link; any failure, or no console, reads as no link.
    QCoro::Task<void> load();
    //! Sends the token as typed; once the console took it, the field empties and the link is read again.
    QCoro::Task<void> linkToken();
    //! Removes the link, then reads it again whatever the console answered.
    QCoro::Task<void> unlink();

protected:
    QString noConsoleText() const override { return noConnection; }

private:
    SectionCall m_read;
    SectionCall m_linking;
    SectionCall m_unlinking;
    std::optional<GithubLink> m_link;
    QString m_token;
};

} // namespace zuvex
