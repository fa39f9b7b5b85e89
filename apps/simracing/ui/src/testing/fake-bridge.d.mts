import type { DrevaneBridge } from '../bridge';

export interface FakeCall {
  command: string;
  args: Record<string, unknown>;
}

export interface FakeDownload {
  events: unknown[];
  reject?: unknown;
  stall?: boolean;
}

export interface FakeScenario {
  updateServer?: string;
  listenDelay?: number;
  download?: FakeDownload;
  answers?: Record<string, unknown>;
  rejections?: Record<string, unknown>;
}

export interface FakeBridge extends DrevaneBridge {
  calls: FakeCall[];
  listenDelay: number;
  download: FakeDownload;
  answer(command: string, answer: unknown): FakeBridge;
  reject(command: string, reason?: unknown): FakeBridge;
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
  callsOf(command: string): Record<string, unknown>[];
}

export function createFakeBridge(scenario?: FakeScenario): FakeBridge;
