#pragma once

#include "AppLocalizations.h"
#include "SubscriptionResults.h"

class QDialog;
class QWidget;

namespace nodes {

// "Failure detail" of a subscription update: the failed subscriptions with the core's reason
// under each (when there are any), then the nodes that failed to parse. Outside texts are
// plain and cut to the width with an ellipsis; rows are drawn only when scrolled into view. No
// buttons; a click outside or Escape closes it. Deletes itself when closed.
QDialog& showFailureDetailDialog(QWidget& window, const SubscriptionFailures& failures,
                                 const settings::AppLocalizations& texts);

} // namespace nodes
