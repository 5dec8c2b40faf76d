#pragma once

#include "ZuvexCore/V2/Demo/MockPersonalData.h"
#include "ZuvexCore/V2/Models/BackgroundProcess.h"
#include "ZuvexCore/V2/Models/Decision.h"
#include "ZuvexCore/V2/Models/DispatchResult.h"
#include "ZuvexCore/V2/Models/Feature.h"
#include "ZuvexCore/V2/Models/Fixtures.h"
#include "ZuvexCore/V2/Models/NotifyDevice.h"
#include "ZuvexCore/V2/Models/NotifySettings.h"
#include "ZuvexCore/V2/Models/ProjectDetail.h"
#include "ZuvexCore/V2/Models/SessionMove.h"
#include "ZuvexCore/V2/Models/SplitProposal.h"
#include "ZuvexCore/V2/Models/Todo.h"
#include "ZuvexCore/V2/Models/Usage.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace zuvex {

//! The changeable demo state, built from the fixture file.
struct MockV2Data
{
    explicit MockV2Data(const V2::Fixtures& fixtures);

    //! Moves a feature among the features of its project and state, to `position` of that group.
    void moveFeature(const QString& id, qint64 position);
    //! The first feature led by the session or holding it as a task.
    std::optional<V2::Feature> sessionFeature(const QString& sessionId) const;
    //! The next demo id number; every kind of demo id shares it.
    qint64 nextSerial() { return ++serial; }

    QList<V2::ProjectDetail> projects;
    QList<V2::Feature> features;
    QList<V2::Todo> todos;
    QList<V2::Decision> decisions;
    QList<V2::BackgroundProcess> background;
    V2::Usage usage;
    qint64 abandonDays = 7;
    QList<V2::DispatchResult> dispatches;
    V2::NotifySettings notify;
    std::optional<V2::NotifyDevice> device;
    QSet<QString> cleanupAccepted;
    QMap<QString, V2::SessionMove> moves;
    QMap<QString, V2::SplitProposal> splits;
    MockPersonalData personal;
    qint64 serial = 0;
};

} // namespace zuvex
