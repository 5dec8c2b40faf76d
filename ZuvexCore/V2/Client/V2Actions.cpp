/*
 * Implements the shorthands of V2Actions: each fills a patch or correction and awaits the virtual
 * updateTask or correctDispatch, so the result and any exception come straight from the
 * implementation in use.
 */
#include "ZuvexCore/V2/Client/V2Actions.h"

namespace zuvex {

QCoro::Task<V2::Feature> V2Actions::markTaskDone(QString featureId, QString taskId)
{
    V2::TaskPatchRequest patch;
    // Only the status is assigned; the other members keep their defaults.
    patch.status = V2::FeatureTaskStatus::done;
    auto updating = updateTask(std::move(featureId), std::move(taskId), std::move(patch));
    co_return co_await updating;
}

QCoro::Task<V2::DispatchResult> V2Actions::reassignDispatchItem(QString dispatchId, QString itemId, QString projectId)
{
    V2::DispatchCorrection correction;
    // Neither newProjectName nor kind is set, which sets this apart from correctDispatchItem.
    correction.projectId = std::move(projectId);
    auto correcting = correctDispatch(std::move(dispatchId), std::move(itemId), std::move(correction));
    co_return co_await correcting;
}

QCoro::Task<V2::DispatchResult> V2Actions::correctDispatchItem(QString dispatchId, QString itemId,
                                                               std::optional<QString> projectId,
                                                               std::optional<QString> newProjectName,
                                                               std::optional<V2::DispatchKind> kind)
{
    V2::DispatchCorrection correction;
    // The optionals are passed on unchecked, so all three may be absent, or both projects given.
    correction.projectId = std::move(projectId);
    correction.newProjectName = std::move(newProjectName);
    correction.kind = kind;
    auto correcting = correctDispatch(std::move(dispatchId), std::move(itemId), std::move(correction));
    co_return co_await correcting;
}

} // namespace zuvex
