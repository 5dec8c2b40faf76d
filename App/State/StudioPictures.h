#pragma once

#include "App/State/SectionState.h"

#include <QByteArray>
#include <QString>

#include <map>

namespace zuvex {

//! The studio's pictures as the console serves them, for one gallery grid or viewer, without
//! pixels. An answer comes only while it counts: not once the state went, nor once the store's
//! client changed; one asked for again while on its way replaces the earlier request.
class StudioPictures final : public SectionState
{
    Q_OBJECT

public:
    using SectionState::SectionState;

    //! Whether the store has a console to ask; without one nothing is asked.
    bool connected() const;
    //! Asks for one picture; answered by arrived() or missing().
    void fetch(const QString& path);

Q_SIGNALS:
    void arrived(const QString& path, const QByteArray& bytes);
    //! The console could not give it.
    void missing(const QString& path);

private:
    QCoro::Task<void> load(QString path);

    //! Keyed by path; a map's entries stay put while others come and go.
    std::map<QString, SectionCall> m_calls;
};

} // namespace zuvex
