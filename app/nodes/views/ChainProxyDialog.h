#pragma once

#include "EditorPlace.h"
#include "ExistingNodeCatalogue.h"

#include "x/handler.pb.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace nodes {

class ChainProxyEditor;

inline constexpr std::chrono::milliseconds kChainMessageDuration{5000};

// The save of a host of the chain editor (ChainProxyDialog, the add dialog's chain tab): the chain
// to store, or none after a snack bar that says why; the failing hops are shown open.
std::optional<x::ChainHandlerConfig> saveChainFromDialog(ChainProxyEditor& editor, settings::SnackBarQueue& snackBars);

// ChainProxyDialog: edits a stored chain, as a dialog at most 400 wide over a wide window, as a
// full page on a narrow one. The chain to store, or none when closed without saving; the stored
// chain is never changed here.
QCoro::Task<std::optional<x::ChainHandlerConfig>> editChain(EditorPlace place, ExistingNodeSources sources,
                                                            x::ChainHandlerConfig chain);

} // namespace nodes
