import { expect, test } from '@playwright/test';
import { emit, fakeCalls, shot, sampleVerdict, skipFirstRun, waitForListener, withFakeBridge } from './helpers';
import { conversation, sessions, signedInAuth } from './fixtures';

test.beforeEach(async ({ page }) => {
  await skipFirstRun(page);
});

test('a chat answer streams in token by token and ignores quick-ask events', async ({ page }) => {
  await withFakeBridge(page, {
    auth: signedInAuth,
    tokenDelayMs: 250,
    answerTokens: ['Checking… ', 'the link ', 'points to ', 'paypa1.com [finding-7].'],
    responses: { sentrel_chat_sessions: [], sentrel_chat_new: 'c-new', sentrel_chat_load: [] },
  });
  await page.goto('/#page=chat');
  await expect(page.getByRole('heading', { name: /— what should we check\?$/ })).toBeVisible();
  await shot(page, 'chat-empty');
  await waitForListener(page, 'sentrel:verdict');
  await emit(page, 'sentrel:verdict', sampleVerdict);

  const box = page.getByRole('textbox', { name: 'Message' });
  await box.fill('Is this   link safe?');
  await page.getByRole('button', { name: 'Attach screen' }).click();
  await box.press('Enter');

  const answer = page.locator('.msg-assistant .msg-text');
  await expect(answer).toHaveText('Checking…');
  await expect(page.locator('.caret')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Stop' })).toBeVisible();

  const send = (await fakeCalls(page, 'sentrel_chat_send'))[0].args as Record<string, unknown>;
  expect(send).toMatchObject({
    session_id: 'c-new',
    messages: [{ role: 'user', content: 'Is this   link safe?' }],
    attach_screen: true,
    context: { verdict: 'danger', category: 'tech_support_scam', summary: sampleVerdict.summary },
  });
  expect(send.stream_id).toMatch(/^s1-\d+$/);
  await expect(page.getByRole('button', { name: 'Attach screen' })).toBeVisible();
  await expect(box).toHaveValue('');

  // The quick-ask panel's stream reaches this window too and must not land here.
  await emit(page, 'sentrel:chat-delta', { delta: 'QUICK-ASK TEXT', stream_id: 'qa1-1' });
  await emit(page, 'sentrel:chat-done', { model: 'm', stream_id: 'qa1-1' });
  await expect(page.locator('.caret')).toBeVisible();
  await shot(page, 'chat-streaming');

  await expect(page.locator('.caret')).toHaveCount(0, { timeout: 5000 });
  await expect(answer).toHaveText('Checking… the link points to paypa1.com finding 7.');
  await expect(answer.locator('.finding-chip')).toHaveText('finding 7');
  await expect(page.getByText('QUICK-ASK TEXT')).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Send' })).toBeDisabled();
});

test('sessions open, delete and typed commands stay out of the conversation', async ({ page }) => {
  await withFakeBridge(page, {
    auth: signedInAuth,
    responses: { sentrel_chat_sessions: sessions, sentrel_chat_load: conversation, sentrel_chat_delete: null },
  });
  await page.goto('/#page=chat');
  await expect(page.locator('.msg-user .msg-bubble')).toHaveText('Is this PayPal email real?');
  // Line breaks are kept and markers with letters stay text.
  await expect(page.locator('.msg-assistant .msg-text')).toContainText('[finding-x]');
  await expect(page.locator('.finding-chip')).toHaveText('finding 12');
  expect((await fakeCalls(page, 'sentrel_chat_load'))[0].args).toEqual({ session_id: 'c-1' });
  await shot(page, 'chat-conversation');

  const box = page.getByRole('textbox', { name: 'Message' });
  await box.fill('/settings');
  await box.press('Enter');
  await expect(page.getByRole('dialog', { name: 'Settings' })).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.locator('.msg')).toHaveCount(2);
  expect(await fakeCalls(page, 'sentrel_chat_send')).toEqual([]);

  // Deleting the open session opens the most recent one left.
  await page.evaluate(() => (window as any).__fake.respond('sentrel_chat_sessions', [
    { id: 'c-2', title: '', created_at: 1, updated_at: 2, message_count: 0 },
  ]));
  await page.evaluate(() => (window as any).__fake.respond('sentrel_chat_load', []));
  await page.locator('.chat-session').first().hover();
  await page.getByRole('button', { name: 'Delete chat Is this PayPal email real?' }).click();
  await expect(page.locator('.chat-session-title')).toHaveText(['New chat']);
  await expect(page.locator('.msg')).toHaveCount(0);
  expect((await fakeCalls(page, 'sentrel_chat_load')).at(-1)?.args).toEqual({ session_id: 'c-2' });

  await page.getByRole('button', { name: 'Hide chat history' }).click();
  await expect(page.getByRole('button', { name: 'Show chat history' })).toBeVisible();
});

test('the quick-ask panel answers its own question and ignores the main chat', async ({ page }) => {
  await withFakeBridge(page, { label: 'quickask', tokenDelayMs: 200, answerTokens: ['Looks ', 'safe.'] });
  await page.setViewportSize({ width: 680, height: 420 });
  await page.goto('/#quickask');
  const box = page.getByRole('textbox', { name: 'Question' });
  await expect(box).toBeFocused();
  await shot(page, 'quickask-idle');

  await waitForListener(page, 'sentrel:chat-delta');
  await emit(page, 'sentrel:chat-delta', { delta: 'main chat text', stream_id: 's1-1' });
  await expect(page.locator('.quickask-answer')).toHaveCount(0);

  await box.fill('is this safe?');
  await box.press('Enter');
  await expect(page.getByText('Thinking…')).toBeVisible();
  // "Thinking…" shows before the command goes out (its bridge chunk loads first).
  await expect.poll(() => fakeCalls(page, 'sentrel_quickask_ask')).toHaveLength(1);
  const ask = (await fakeCalls(page, 'sentrel_quickask_ask'))[0].args as Record<string, unknown>;
  expect(ask).toMatchObject({ question: 'is this safe?', attach_screen: false });
  expect(ask.stream_id).toMatch(/^qa1-\d+$/);
  await emit(page, 'sentrel:chat-delta', { delta: 'main chat text', stream_id: 's1-1' });
  await emit(page, 'sentrel:chat-tool', { stream_id: ask.stream_id, tool: 'screen', status: 'running', summary: 'Looking at your screen' });
  await expect(page.locator('.quickask-tools .chip')).toHaveText('Looking at your screen');
  await expect(page.locator('.quickask-text')).toHaveText('Looks safe.');
  await expect(page.getByText('main chat text')).toHaveCount(0);
  await expect(box).toHaveValue('is this safe?');
  await shot(page, 'quickask-answer');

  await page.keyboard.press('Escape');
  await expect.poll(() => page.evaluate(() => (window as any).__fake.windowOps)).toEqual(['toggle']);
});

test('a long quick-ask answer scrolls inside a card that stays within its 680 x 420 window', async ({ page }) => {
  const paragraph = 'The sender domain does not match the company it claims to be, and the link goes elsewhere.\n';
  await withFakeBridge(page, { label: 'quickask', tokenDelayMs: 20, answerTokens: [...Array(12).fill(paragraph.repeat(2)), 'Last line.'] });
  await page.setViewportSize({ width: 680, height: 420 });
  await page.goto('/#quickask');
  await page.getByRole('textbox', { name: 'Question' }).fill('is this email real?');
  await page.keyboard.press('Enter');
  await expect(page.locator('.quickask-text')).toContainText('Last line.');

  const box = async (selector: string) => (await page.locator(selector).boundingBox())!;
  const card = await box('.quickask-card');
  expect(card.y).toBeGreaterThanOrEqual(0);
  expect(card.y + card.height).toBeLessThanOrEqual(420);
  const footer = await box('.quickask-footer');
  expect(footer.y + footer.height).toBeLessThanOrEqual(card.y + card.height);
  await expect(page.getByText('esc close')).toBeInViewport({ ratio: 1 });

  // The answer scrolls, and its last line can be brought into view above the footer.
  const answer = page.locator('.quickask-answer');
  expect(await answer.evaluate((el) => el.scrollHeight > el.clientHeight)).toBe(true);
  await answer.evaluate((el) => el.scrollTo(0, el.scrollHeight));
  const area = await box('.quickask-answer');
  const text = await box('.quickask-text');
  expect(text.y + text.height).toBeLessThanOrEqual(area.y + area.height);
  expect(area.y + area.height).toBeLessThanOrEqual(footer.y);
  await shot(page, 'quickask-long-answer');
});
