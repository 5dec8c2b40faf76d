#pragma once

#include "App/State/ConsoleListState.h"
#include "ZuvexCore/Cabinet/GalleryAPI.h"
#include "ZuvexCore/Cabinet/ProjectPage.h"

namespace zuvex {

//! The pages the agent published, read once the section shows.
class PagesState final : public ConsoleListState<ProjectPage>
{
public:
    explicit PagesState(RelayStore* store, QObject* parent = nullptr)
        : ConsoleListState(store, &GalleryAPI::pages, parent)
    {
    }
};

} // namespace zuvex
