#pragma once

#include "ZuvexCore/V2/Models/Feature.h"

namespace zuvex::V2 {

//! The part of a feature that edits change; the id, project, cost, days in work and context
//! limit stay as stored.
struct Feature::Draft
{
    explicit Draft(const Feature& f)
        : direction(f.direction), title(f.title), state(f.state), contextK(f.contextK), previewPath(f.previewPath),
          card(f.card), tasks(f.tasks), plan(f.plan), checks(f.checks), messages(f.messages), note(f.note),
          leadSessionId(f.leadSessionId)
    {
    }

    //! Writes every draft field back into `f`.
    void applyTo(Feature& f) const
    {
        f.direction = direction;
        f.title = title;
        f.state = state;
        f.contextK = contextK;
        f.previewPath = previewPath;
        f.card = card;
        f.tasks = tasks;
        f.plan = plan;
        f.checks = checks;
        f.messages = messages;
        f.note = note;
        f.leadSessionId = leadSessionId;
    }

    QString direction;
    QString title;
    FeatureState state;
    double contextK;
    std::optional<QString> previewPath;
    FeatureCard card;
    QList<FeatureTask> tasks;
    std::optional<TaskPlan> plan;
    QList<FeatureCheck> checks;
    QList<FeatureMessage> messages;
    std::optional<QString> note;
    std::optional<QString> leadSessionId;
};

} // namespace zuvex::V2
