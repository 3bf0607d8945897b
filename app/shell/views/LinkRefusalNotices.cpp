#include "LinkRefusalNotices.h"

#include "DeepLinkTexts.h"
#include "LanguageController.h"
#include "SnackBarQueue.h"

namespace shell {

void LinkRefusalNotices::linkRefused(LinkRefusal why) {
    m_snackBars.showSnackBar(linkRefusedText(why, m_language.localizations()));
}

} // namespace shell
