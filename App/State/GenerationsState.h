#pragma once

#include "App/State/ConsoleListState.h"
#include "ZuvexCore/Cabinet/GalleryAPI.h"
#include "ZuvexCore/Cabinet/StudioSeries.h"

#include <optional>

namespace zuvex {

//! The image series, read once the section shows, and the one opened, whose shots show instead.
class GenerationsState final : public ConsoleListState<StudioSeries>
{
public:
    explicit GenerationsState(RelayStore* store, QObject* parent = nullptr)
        : ConsoleListState(store, &GalleryAPI::studio, parent)
    {
    }

    const std::optional<StudioSeries>& opened() const { return m_opened; }
    void open(StudioSeries series)
    {
        m_opened = std::move(series);
        Q_EMIT changed();
    }
    void showAll()
    {
        m_opened.reset();
        Q_EMIT changed();
    }

private:
    std::optional<StudioSeries> m_opened;
};

} // namespace zuvex
