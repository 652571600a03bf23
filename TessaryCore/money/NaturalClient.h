#pragma once

#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/money/NaturalRecords.h"
#include "TessaryCore/money/NaturalMoneyMovement.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessary {

// The amount of a draft has no canonical form: the proposal request sends nothing.
enum class NaturalMoneyValidation { invalidAmount };

// The Natural requests of the payments screen and the money sheet. Every call throws APIError (the
// proposal request also NaturalMoneyValidation); an approval id goes into a path as one segment, and
// one that cannot stay one is refused (invalidURL) before anything is sent.
class NaturalClient {
public:
    virtual ~NaturalClient() = default;

    virtual QCoro::Task<ServiceConnection> naturalConnection(QString token) = 0;
    virtual QCoro::Task<NativeNaturalWalletPage> naturalWallets(QString token) = 0;
    // The first page without a cursor; "cursor" is sent only when one is given.
    virtual QCoro::Task<NativeNaturalTransactionPage> naturalTransactions(std::optional<QString> cursor,
                                                                          QString token) = 0;

    // The draft with its canonical amount and its recipient trimmed.
    virtual QCoro::Task<NaturalMoneyProposal> proposeNaturalMoney(NaturalMoneyDraft draft, QString token) = 0;
    virtual QCoro::Task<NaturalMoneyProposal> confirmNaturalMoney(QString approvalID, QString token) = 0;
    virtual QCoro::Task<NaturalMoneyProposal> naturalMoneyProposal(QString approvalID, QString token) = 0;

    // What the proposal request sends: the canonical amount and the trimmed recipient; throws
    // NaturalMoneyValidation::invalidAmount when the amount has no canonical form.
    static NaturalMoneyDraft proposalBody(const NaturalMoneyDraft& draft);
};

} // namespace tessary
